project_test(test_form5 QT SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_form5.cpp DEPENDS framework suitedb)
