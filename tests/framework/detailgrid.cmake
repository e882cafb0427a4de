# The detail form template, driven through a small editor derived from it. Its Spanish and English
# texts are built here from the form's own translation files, so the test does not depend on the
# other forms' translations.
project_test(test_detailgrid QT
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/detailgrid_test.cpp ${CMAKE_CURRENT_LIST_DIR}/detailgrid_subject.h
    DEPENDS framework suitedb SQLite::SQLite3)

find_package(Qt6 REQUIRED COMPONENTS LinguistTools)
set(DETAILGRID_QM)
foreach(lang es en)
    set(ts ${PROJECT_SOURCE_DIR}/translations/${lang}/C_DetailGrid5.ts)
    set(qm ${CMAKE_CURRENT_BINARY_DIR}/detailgrid_${lang}.qm)
    add_custom_command(OUTPUT ${qm}
        COMMAND Qt6::lrelease -silent ${ts} -qm ${qm}
        DEPENDS ${ts})
    list(APPEND DETAILGRID_QM ${qm})
endforeach()
qt_add_resources(test_detailgrid detailgrid_i18n PREFIX /i18n BASE ${CMAKE_CURRENT_BINARY_DIR} FILES ${DETAILGRID_QM})
