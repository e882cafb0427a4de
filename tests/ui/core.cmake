# Tests of the user-interface core: handlers and messages, keys, data-aware editors, texts, languages.
project_test(test_ui_core_handlers QT SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_handlers.cpp DEPENDS platform_ui)
project_test(test_ui_core_form QT SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_form.cpp DEPENDS platform_ui)
project_test(test_ui_core_keys QT SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_keys.cpp DEPENDS platform_ui)
project_test(test_ui_core_editors QT SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_editors.cpp DEPENDS platform_ui SQLite::SQLite3)
project_test(test_ui_core_texts SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_texts.cpp DEPENDS platform_ui)

# The language test switches to a small Spanish translation built here and compiled in as a resource.
find_package(Qt6 QUIET COMPONENTS LinguistTools)
project_test(test_ui_core_language QT SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_language.cpp DEPENDS platform_ui)
if(Qt6LinguistTools_FOUND)
    qt_add_lrelease(test_ui_core_language TS_FILES ${CMAKE_CURRENT_LIST_DIR}/core_language_es.ts
        NO_GLOBAL_TARGET QM_FILES_OUTPUT_VARIABLE core_language_qm)
    qt_add_resources(test_ui_core_language core_language_i18n PREFIX /i18n
        BASE ${CMAKE_CURRENT_BINARY_DIR} FILES ${core_language_qm})
    target_compile_definitions(test_ui_core_language PRIVATE HAVE_TEST_TRANSLATION)
endif()
