# The browse template driven through a small screen derived from it over the suite's employees.
set(ENTRYGRID_SUBJECT ${CMAKE_CURRENT_LIST_DIR}/entrygrid_subject.cpp ${CMAKE_CURRENT_LIST_DIR}/entrygrid_subject.h
    ${CMAKE_CURRENT_LIST_DIR}/entrygrid_fixture.h)

project_test(test_entrygrid QT
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/entrygrid_test.cpp ${ENTRYGRID_SUBJECT}
    DEPENDS framework suitedb SQLite::SQLite3)

# The language test loads the template's and the filter dialog's own texts, compiled here from their
# .ts files, so it does not hang on the rest of the library's translations.
find_package(Qt6 REQUIRED COMPONENTS LinguistTools)
set(ENTRYGRID_QM)
foreach(lang es en)
    set(qm ${CMAKE_CURRENT_BINARY_DIR}/entrygrid_${lang}.qm)
    set(ts ${PROJECT_SOURCE_DIR}/translations/${lang}/C_EntryGrid5.ts
           ${PROJECT_SOURCE_DIR}/translations/${lang}/C_FiltroGlobal2.ts)
    add_custom_command(OUTPUT ${qm}
        COMMAND Qt6::lrelease -silent ${ts} -qm ${qm}
        DEPENDS ${ts}
        COMMENT "Template translations for the test (${lang})")
    list(APPEND ENTRYGRID_QM ${qm})
endforeach()
qt_add_resources(test_entrygrid entrygrid_i18n PREFIX /i18n BASE ${CMAKE_CURRENT_BINARY_DIR} FILES ${ENTRYGRID_QM})
