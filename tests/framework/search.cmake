# The generations of the search dialog over a small suite database.
foreach(generation 5 2 1)
    project_test(test_search${generation} QT
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_search${generation}.cpp ${CMAKE_CURRENT_LIST_DIR}/SearchFixture.h
        DEPENDS framework suitedb)
endforeach()
