// The control libraries' check of the places a caller gives for its values.
#pragma once

namespace machine {

/// True when none of `pointers` is null. A call given a null place for its values (or for the
/// values it sends) is refused before anything goes to the machine, as one given a register
/// index out of range is.
template <typename... T> bool allGiven(T*... pointers)
{
    return ((pointers != nullptr) && ...);
}

} // namespace machine
