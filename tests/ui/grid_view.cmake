# The data grid on screen, driven by clicks and keys.
project_test(test_ui_grid_view QT
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/grid_view.cpp ${CMAKE_CURRENT_LIST_DIR}/grid_fixture.h
    DEPENDS platform_ui SQLite::SQLite3)
