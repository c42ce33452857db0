// Reference counting of the 3DM reader's objects: made with one count of nobody's, each holder
// takes one with Ref and gives it back with Unref; the last Unref deletes the object.
#pragma once

namespace kqtri {

class PMObject {
public:
    PMObject() = default;
    PMObject(const PMObject&) = delete;
    PMObject& operator=(const PMObject&) = delete;

    void Ref() { ++references_; }
    /// Gives one reference back; deletes the object when none is left.
    void Unref()
    {
        if (--references_ <= 0)
            delete this;
    }

protected:
    virtual ~PMObject() = default;

private:
    int references_ = 0;
};

} // namespace kqtri
