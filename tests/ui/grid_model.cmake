# The data grid's model over a query, with the sorting and filtering model on top.
project_test(test_ui_grid_model QT
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/grid_model.cpp ${CMAKE_CURRENT_LIST_DIR}/grid_fixture.h
    DEPENDS platform_ui SQLite::SQLite3)
