#pragma once
// The editor document's questions answered for a benchmark: nothing is asked, nothing
// is saved.

#include "editor/model/DocPrompts.h"
#include "editor/model/JpegOptions.h"

#include <string>

namespace lfbench {

class SilentPrompts : public DocPrompts {
public:
    Answer AskYesNoCancel(const std::string&, const std::string&) override { return Answer::Cancel; }
    void ShowMessage(const std::string&, Icon) override {}
    bool AskJpegOptions(JpegOptions&, bool) override { return false; }
    bool AskSaveFileName(std::string&, int&) override { return false; }
    bool AskSaveElsewhere(const std::string&) override { return false; }
    bool AskYesNo(const std::string&) override { return false; }
};

}  // namespace lfbench
