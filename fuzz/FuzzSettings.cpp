// settings.ini: any file is read without harm; a value written is read back byte for
// byte, and so is a key of any text; every entry the file held survives the write.
#include "fuzz/LfFuzzSupport.h"
#include "platform/SettingsStore.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = lffuzz::WriteScratch("settings.ini", data, size);
    lfplat::SettingsStore store(path);
    const lfplat::SettingsStore::Content before = store.ReadAll();

    const std::string section = "Software\\Lanternfolio\\Version 1.0";
    const std::string text(reinterpret_cast<const char*>(data), size);
    lffuzz::Check(store.Set(section, "FuzzValue", text), "a setting is written");
    lffuzz::Check(store.Get(section, "FuzzValue") == text, "the value written reads back");
    // The same bytes as a key, in a section of its own so that it replaces no entry.
    const std::string keySection = "Fuzz key";
    lffuzz::Check(store.Set(keySection, text, "1"), "a key is written");
    lffuzz::Check(store.Get(keySection, text) == "1", "the key written reads back");

    const lfplat::SettingsStore::Content after = store.ReadAll();
    for (const auto& [name, entries] : before) {
        for (const auto& [key, value] : entries) {
            if ((name == section && key == "FuzzValue") || (name == keySection && key == text))
                continue;
            const auto s = after.find(name);
            lffuzz::Check(s != after.end() && s->second.count(key) && s->second.at(key) == value,
                          "an entry of the file survives a write of another");
        }
    }
    return 0;
}
