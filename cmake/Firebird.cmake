# The Debian Firebird packages ship neither a pkg-config file nor a CMake config.
find_path(FIREBIRD_INCLUDE_DIR firebird/Interface.h REQUIRED)
find_library(FIREBIRD_CLIENT_LIB fbclient REQUIRED)
add_library(Firebird::fbclient UNKNOWN IMPORTED)
set_target_properties(Firebird::fbclient PROPERTIES
  IMPORTED_LOCATION "${FIREBIRD_CLIENT_LIB}"
  INTERFACE_INCLUDE_DIRECTORIES "${FIREBIRD_INCLUDE_DIR}")

# Folder of the engine plugins; the embedded engine is pinned from there at start.
set(FIREBIRD_ENGINE_PLUGIN "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/firebird/3.0/plugins/libEngine12.so"
    CACHE FILEPATH "Firebird embedded engine plugin")
