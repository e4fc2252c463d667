/*
 * Collects the text and kind of each message a batch job reports, from any of its threads. Sink()
 * hands out a callback that appends under a mutex, and List() and Texts() copy the list under the
 * same lock.
 */
#pragma once
// The messages a job tells, gathered from whichever of its threads tells them.

#include "batch/model/BatchMessages.h"

#include <mutex>
#include <string>
#include <vector>

namespace lftest {

struct JobMessage {
    std::string text;
    batch::MessageKind kind;
};

class JobMessages {
public:
    batch::MessageSink Sink()
    {
        // The callback captures this, so the object must outlive every copy of the sink the job
        // holds.
        return [this](const std::string& text, batch::MessageKind kind) {
            std::lock_guard lock(m_mutex);
            m_list.push_back({text, kind});
        };
    }
    std::vector<JobMessage> List()
    {
        std::lock_guard lock(m_mutex);
        return m_list;
    }
    std::vector<std::string> Texts()
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> texts;
        for (const JobMessage& m : m_list)
            texts.push_back(m.text);
        return texts;
    }

private:
    std::mutex m_mutex;
    std::vector<JobMessage> m_list;
};

}  // namespace lftest
