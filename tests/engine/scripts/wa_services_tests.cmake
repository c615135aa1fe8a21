# The mini-game adapter's service modules, read from the source tree and run in a real player
# against loopback HTTP and WebSocket peers, SQLite storage and the text input.
larch_add_test(wa_services_tests
               SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/wa_services_test.cpp
                       ${CMAKE_CURRENT_SOURCE_DIR}/wa_services_wiring_test.cpp
               LIBS larch_player larch_test_support_core larch_websocket_test_peer PkgConfig::LARCH_SCRIPTS_TEST_HTTPLIB)
target_compile_definitions(wa_services_tests PRIVATE LARCH_SCRIPTS_DIR="${CMAKE_SOURCE_DIR}/engine/scripts")
