# The numeric edit is built into its tests directly, so they do not wait for the rest of the framework.
set(NUMEDIT_SOURCE ${PROJECT_SOURCE_DIR}/src/framework/NumEdit.cpp)

project_test(test_numedit QT
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_numedit.cpp ${NUMEDIT_SOURCE}
    DEPENDS Qt6::Widgets)

# Replays fixed inputs through the fuzzer's entry point, so every build exercises it without libFuzzer.
project_executable(numedit_keys_replay
    SOURCES ${PROJECT_SOURCE_DIR}/fuzz/numedit_keys_replay.cpp ${PROJECT_SOURCE_DIR}/fuzz/numedit_keys_fuzzer.cpp
            ${NUMEDIT_SOURCE}
    DEPENDS Qt6::Widgets)
add_test(NAME numedit_keys_replay COMMAND numedit_keys_replay)
