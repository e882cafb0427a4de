# The filter dialog, driven from the browse template's "&Filtro" on the same small screen.
project_test(test_filter QT
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/filter_test.cpp ${CMAKE_CURRENT_LIST_DIR}/entrygrid_subject.cpp
            ${CMAKE_CURRENT_LIST_DIR}/entrygrid_subject.h ${CMAKE_CURRENT_LIST_DIR}/entrygrid_fixture.h
    DEPENDS framework suitedb SQLite::SQLite3)
