#include "Quarrow.h"
