# Small helpers so that each folder's CMakeLists.txt is mostly a list of sources.
#
#   project_library(name SOURCES a.cpp b.cpp DEPENDS other Qt6::Core)
#   project_executable(name SOURCES main.cpp DEPENDS lib)
#   project_test(name SOURCES t.cpp DEPENDS lib [QT])   # QT: a Qt Test executable, else GoogleTest

function(project_library name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(${name} STATIC ${A_SOURCES})
    target_link_libraries(${name} PUBLIC ${A_DEPENDS})
endfunction()

function(project_executable name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_DEPENDS})
endfunction()

function(project_test name)
    cmake_parse_arguments(A "QT" "TIMEOUT" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    if(A_QT)
        target_link_libraries(${name} PRIVATE ${A_DEPENDS} Qt6::Test)
    else()
        target_link_libraries(${name} PRIVATE ${A_DEPENDS} GTest::gtest GTest::gtest_main)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    if(NOT A_TIMEOUT)
        set(A_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${A_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()

# Compiles a unit's statements in as resources ":/sql/UNIT/<file>.sql", read with db::statement("UNIT/<file>").
#
#   project_statements(target UNIT U_OrdemServico FILES MainTable.sql Q_Empresa.sql)
function(project_statements target)
    cmake_parse_arguments(A "" "UNIT" "FILES" ${ARGN})
    qt_add_resources(${target} "sql_${A_UNIT}" PREFIX "/sql/${A_UNIT}" FILES ${A_FILES})
endfunction()
