#pragma once
// The editor document without windows, with what the windows would be told recorded and a
// writer that can be made to fail.

#include "editor/model/CPixoroDocModel.h"

#include <string>
#include <vector>

namespace lftest {

class RecordingDoc : public CPixoroDocModel {
public:
    using CPixoroDocModel::CPixoroDocModel;
    std::vector<int> hints;
    std::string title;
    std::vector<std::string> recorded;
    std::string pathName;
    bool failWrites = false;

protected:
    void OnImageReplaced(int hint) override { hints.push_back(hint); }
    void OnTitleName(const std::string& name) override { title = name; }
    void OnPathRecorded(const std::string& path) override
    {
        recorded.push_back(path);
        pathName = path;
    }
    std::string DocumentPathName() const override { return pathName; }
    bool WriteImage(CLfImage& image, const std::string& path, uint32_t type, std::string& error) override
    {
        if (failWrites) {
            error = "the encoder refused";
            return false;
        }
        return CPixoroDocModel::WriteImage(image, path, type, error);
    }
};

}  // namespace lftest
