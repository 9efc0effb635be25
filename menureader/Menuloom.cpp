#include "Menuloom.h"
