// The reference-counted root of every igesconv object: entity objects, converted geometry, log
// records and result lists. A new object has a count of 0; whoever keeps it takes a reference,
// and the last unref destroys it.
#pragma once

class SgObject {
public:
    SgObject() = default;
    /// A copy is a new object: its count starts at 0, and assignment keeps the target's count.
    SgObject(const SgObject&) { }
    SgObject& operator=(const SgObject&) { return *this; }
    /// The class's last error code; 0 for the root.
    virtual int getLastError() const;
    virtual ~SgObject();

    /// Adds one reference and returns the object itself.
    const SgObject* ref() const;
    /// Drops one reference (none when the count is already 0); at 0 the object deletes itself.
    void unref() const;
    int referenceCount() const { return reference_count; }

private:
    mutable int reference_count = 0;
};

/// Marks an object handed over together with a reference that the holder takes over.
struct SgTakeReference { };

/// Holds one reference on an object for a scope (null allowed).
template <typename T> class SgHeld {
public:
    explicit SgHeld(T* object = nullptr) : object_(object)
    {
        if (object_)
            object_->ref();
    }
    /// Takes over the reference the object came with instead of adding one.
    SgHeld(T* object, SgTakeReference) : object_(object) { }
    ~SgHeld()
    {
        if (object_)
            object_->unref();
    }
    SgHeld(const SgHeld&) = delete;
    SgHeld& operator=(const SgHeld&) = delete;
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_;
};
