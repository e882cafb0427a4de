# Small helpers so that each folder's CMakeLists.txt is mostly a list of sources.
#
#   project_library(name DIR platform/db SOURCES a.cpp a.h DEPENDS lib PUBLIC_DEPENDS Qt6::Core)
#   project_executable(name [DIR host] SOURCES main.cpp DEPENDS lib)
#   project_test(name SOURCES t.cpp DEPENDS lib [QT])   # QT: a Qt Test executable, else GoogleTest
#
# DEPENDS are private; PUBLIC_DEPENDS only what the target's own headers include. A target's headers
# are included as "DIR/Header.h" (DIR is the folder under src/, or the top folder), and only a target
# that links it sees them: an include of a layer above fails to compile.

# Gives `target` an include root of its own in which DIR is the calling folder, nothing else. A link
# left by an earlier layout (a folder moved or renamed) is removed, so an old build folder keeps the
# walls a fresh one has.
function(project_include_root target dir)
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    if(IS_DIRECTORY ${root})
        file(GLOB_RECURSE entries LIST_DIRECTORIES true ${root}/*)
        foreach(entry ${entries})
            if(IS_SYMLINK ${entry})
                file(READ_SYMLINK ${entry} destination)
                if(NOT entry STREQUAL "${root}/${dir}" OR NOT destination STREQUAL CMAKE_CURRENT_SOURCE_DIR)
                    file(REMOVE ${entry})
                endif()
            endif()
        endforeach()
    endif()
    get_filename_component(parent ${root}/${dir} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${root}/${dir})
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${dir} SYMBOLIC)
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        target_include_directories(${target} PRIVATE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()

function(project_library name)
    cmake_parse_arguments(A "" "DIR" "SOURCES;DEPENDS;PUBLIC_DEPENDS" ${ARGN})
    add_library(${name} STATIC ${A_SOURCES})
    target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPENDS} PRIVATE ${A_DEPENDS})
    if(A_DIR)
        project_include_root(${name} ${A_DIR})
    endif()
endfunction()

# A program of the sanitizer build carries the runtime options every one of them needs.
function(project_sanitizer_defaults name)
    if(ENABLE_SANITIZERS)
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/SanitizerDefaults.cpp)
    endif()
endfunction()

function(project_executable name)
    cmake_parse_arguments(A "" "DIR" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    project_sanitizer_defaults(${name})
    target_link_libraries(${name} PRIVATE ${A_DEPENDS})
    if(A_DIR)
        project_include_root(${name} ${A_DIR})
    endif()
endfunction()

function(project_test name)
    cmake_parse_arguments(A "QT" "TIMEOUT" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    project_sanitizer_defaults(${name})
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

# The one way texts are translated: each language's .ts files become one NAME_<lang>.qm, compiled into
# `target` as ":/i18n/NAME_<lang>.qm" (what ui::LanguageDispatcher(":/i18n/NAME") loads).
#
#   project_translations(target NAME ordemservico [INSTALL] TS_es es/A.ts es/B.ts TS_en en/A.ts en/B.ts)
#
# INSTALL: the .qm files are installed too (Packaging.cmake).
function(project_translations target)
    cmake_parse_arguments(A "INSTALL" "NAME" "TS_es;TS_en" ${ARGN})
    set(qm_files)
    foreach(lang es en)
        if(NOT A_TS_${lang})
            continue()
        endif()
        set(ts_files)
        foreach(ts ${A_TS_${lang}})
            get_filename_component(ts ${ts} ABSOLUTE)
            list(APPEND ts_files ${ts})
        endforeach()
        set(qm ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}_${lang}.qm)
        add_custom_command(OUTPUT ${qm}
            COMMAND Qt6::lrelease -silent ${ts_files} -qm ${qm}
            DEPENDS ${ts_files}
            COMMENT "Translations ${A_NAME} (${lang})")
        list(APPEND qm_files ${qm})
    endforeach()
    if(A_INSTALL)
        set_property(GLOBAL APPEND PROPERTY PROJECT_TRANSLATION_FILES ${qm_files})
    endif()
    qt_add_resources(${target} "i18n_${A_NAME}" PREFIX /i18n BASE ${CMAKE_CURRENT_BINARY_DIR} FILES ${qm_files})
endfunction()
