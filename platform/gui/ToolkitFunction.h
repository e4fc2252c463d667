#pragma once
// A function of the window toolkit (GTK, GLib), looked up in the process where the
// window library has loaded it: the programs build without the toolkit's development
// files, so the few calls wx does not wrap are reached this way. Null when the process
// holds no such function (another toolkit).

#include <dlfcn.h>

namespace lfplat {

template <class F>
F ToolkitFunction(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

template <class F>
void BindToolkitFunction(F& pointer, const char* name)
{
    pointer = ToolkitFunction<F>(name);
}

}  // namespace lfplat
