// libFuzzer target: the report-template reader over any bytes. A template it accepts is written again and
// read back: the writer's bytes must be accepted too, and must come out the same a second time.
#include "Zo.Report.Template.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, size_t ASize)
{
    TReportTemplateLimits limits;
    limits.MaxBytes = 1 << 20;
    limits.MaxPictureBytes = 1 << 20;
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(AData), qsizetype(ASize));
    TReportTemplate report;
    try {
        TReportTemplateFormat::Load(data, report, limits);
    } catch (const Exception&) {
        return 0; // refused with a message: what it must do with bad bytes
    }
    const QByteArray saved = TReportTemplateFormat::Save(report);
    TReportTemplate again;
    try {
        TReportTemplateFormat::Load(saved, again, limits);
    } catch (const Exception&) {
        std::abort(); // the writer made what the reader refuses
    }
    if (TReportTemplateFormat::Save(again) != saved)
        std::abort(); // a round trip changed the template
    return 0;
}
