# The numeric edit is built into its tests directly, so they do not wait for the rest of the framework.
set(NUMEDIT_SOURCE ${PROJECT_SOURCE_DIR}/src/framework/NumEdit.cpp)

project_test(test_numedit QT
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_numedit.cpp ${NUMEDIT_SOURCE}
    DEPENDS Qt6::Widgets)
