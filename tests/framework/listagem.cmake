# The listing report over the suite's employees, and the browse template's print command.
project_test(test_listagem QT
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/listagem_test.cpp ${ENTRYGRID_SUBJECT} ${CMAKE_CURRENT_LIST_DIR}/../report/PdfText.h
    DEPENDS framework suitedb SQLite::SQLite3)
# The default report page in the three languages.
project_test(test_relatorio_default_idiomas QT
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/relatorio_default_idiomas_test.cpp
    DEPENDS framework ordemservico_translations)
