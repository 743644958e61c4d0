// Holding one reference to a COM object in a member slot.
#pragma once

namespace calvex {

// Makes slot hold object: takes a reference to the new object, releases the
// old one; holding the same object again changes nothing.
template <class I>
void Hold(I*& slot, I* object) {
    if (object == slot) return;
    if (object) object->AddRef();
    if (slot) slot->Release();
    slot = object;
}

}  // namespace calvex
