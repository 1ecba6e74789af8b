// Text markup, scanned into the runs and tags a text component draws.
#include <vector>

#include "FuzzInput.h"
#include "data/MarkupSpanRecord.h"
#include "data/TextMarkup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<KS::MarkupSpanRecord> records;
    KS::TextMarkup::Scan(InputText(data, size).c_str(), records);
    return 0;
}
