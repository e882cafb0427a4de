// Runs the key filter fuzzer's entry point on fixed inputs (or on the files named on the command
// line, such as a crash that libFuzzer saved), so that builds without libFuzzer exercise it too.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

// An operation byte (taken modulo 16) and its arguments, as the fuzzer reads them: 0-9 type Keys[next],
// 10 caret to next, 11 selection from next of length next, 12 select all, 13 Decimals next % 5,
// 14 swap the separator, 15 write the double made of the next eight bytes.
const std::vector<std::string> FixedInputs = {
    // 1 . 5 over the selected zero, then a second separator and more digits than fit
    {0, 1, 0, 12, 0, 5, 0, 11, 0, 2, 0, 3},
    // 150, the sign twice from the middle, the sign over the whole text
    {0, 1, 0, 5, 0, 0, 10, 1, 0, 10, 0, 10, 12, 0, 0, 10},
    // no decimals: separators refused; then four decimals and typing at the end
    {13, 0, 12, 0, 0, 11, 0, 12, 13, 4, 10, 9, 0, 7, 0, 8, 0, 9, 0, 1, 0, 2},
    // cut and paste inside the decimals, backspace at the front of a negative number
    {0, 4, 0, 11, 0, 2, 0, 3, 11, 1, 3, 0, 16, 10, 3, 0, 15, 0, 15, 0, 10, 10, 0, 0, 13},
    // other keys, the separator swapped while editing, a huge value written
    {0, 17, 0, 21, 0, 25, 14, 0, 0, 11, 0, 12, 15, 0, 0, 0, 0, 0, 0, char(0xf0), 0x7f, 0, 9, 0, 10},
    // a written NaN, then typing after it
    {15, 1, 0, 0, 0, 0, 0, char(0xf8), 0x7f, 0, 1, 0, 12, 0, 3},
    // typed under ".", read under ",": the old separator is pushed out in favour of a digit
    {0, 10, 0, 11, 0, 0, 0, 0, 14, 10, 4, 0, 12, 14, 10, 2, 0, 6},
    // a cut sign pasted twice, a digit, then the sign key removes one of the two
    {12, 0, 10, 12, 0, 16, 0, 15, 0, 15, 0, 4, 0, 10},
    // selection replaced across the separator, many digits
    {0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 11, 11, 2, 4, 0, 12, 0, 1, 0, 2, 0, 3},
};

std::string readFile(const char *path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> inputs = FixedInputs;
    if (argc > 1) {
        inputs.clear();
        for (int i = 1; i < argc; ++i)
            inputs.push_back(readFile(argv[i]));
    }
    for (const std::string &input : inputs)
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.data()), input.size());
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}
