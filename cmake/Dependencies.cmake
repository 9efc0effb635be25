# Every dependency comes from Debian's packages (see scripts/setup) or npm.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Svg Network DBus Test LinguistTools)
find_package(nlohmann_json 3 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(URIPARSER REQUIRED IMPORTED_TARGET liburiparser)
pkg_check_modules(SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb xcb-keysyms xcb-xtest xcb-ewmh)
pkg_check_modules(PSL REQUIRED IMPORTED_TARGET libpsl)

# Node.js runs the build-time scripts in tools/ that stage the npm packages:
# the icon set @tabler/icons (symbol images and the icon picker's catalogue).
find_program(CORVANE_NODE node REQUIRED)
set(CORVANE_TABLER_DIR "${PROJECT_SOURCE_DIR}/node_modules/@tabler/icons")
if(NOT EXISTS "${CORVANE_TABLER_DIR}/icons.json" OR NOT EXISTS "${CORVANE_TABLER_DIR}/LICENSE")
  message(FATAL_ERROR "The icon set is not installed (${CORVANE_TABLER_DIR} is missing or incomplete). Run scripts/setup to install the npm packages (npm ci), then build again.")
endif()
