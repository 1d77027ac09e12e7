// Firmware files as loading checks them, every line that passes framed as the upload sends it,
// and the loader's answers judged as the upload reads them.
#include "firmware/firmware_file_check.h"
#include "firmware/firmware_frame.h"
#include "firmware/loader_answers.h"
#include "link/frame.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray content(reinterpret_cast<const char*>(data), qsizetype(size));
    const FirmwareFileCheck check = CheckFirmwareFile(content);
    const QList<QByteArray> lines = SplitFirmwareLines(content);
    if (check.accepted() && check.lineCount != lines.size())
        std::abort();
    for (const QByteArray& line : lines) {
        if (IsBlankFirmwareLine(line) || !CheckFirmwareLine(line).good())
            continue;
        // A line that passed the checks always fits its frame.
        const std::optional<FirmwareFrame> frame = BuildFirmwareFrame("01", LoaderFunction, line);
        if (!frame || !AnswerChecksumOk(frame->bytes))
            std::abort();
    }
    const QString answer = ContiguousText(content.left(8));
    (void)JudgeStartAnswer(answer, "01");
    (void)JudgeLineAnswer(answer, "01");
    return 0;
}
