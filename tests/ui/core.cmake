# Tests of the user-interface core: handlers and messages, keys, data-aware editors, texts, languages.
project_test(test_ui_core_handlers QT SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_handlers.cpp DEPENDS platform_ui)
project_test(test_ui_core_keys QT SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_keys.cpp DEPENDS platform_ui)
project_test(test_ui_core_texts SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_texts.cpp DEPENDS platform_ui)
