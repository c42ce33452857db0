// The entity-number-to-picture index of the document facade.
#include "kernel/milling/KQPictureSearch.h"

#include "kernel/model/ObjectRefs.h"
#include "kernel/model/PmObject.h"

// Maps entity numbers to held objects through hashed, singly linked chains. Lookup, replacement
// and removal act on the first atom that matches, and a new atom goes to the head of its chain.
// After a repeated add the newest entry therefore hides the older ones until it is removed.
KQPictureSearchAtom::KQPictureSearchAtom(int key, PmObject* object, KQPictureSearchAtom* next) :
    key_(key), object_(kq::held(object)), next_(next)
{
}

KQPictureSearchAtom::~KQPictureSearchAtom()
{
    kq::release(object_);
}

void KQPictureSearchAtom::setObject(PmObject* object)
{
    // The new object is held before the old one is released, so setting the object already stored
    // cannot drop its last reference in between.
    kq::held(object);
    kq::release(object_);
    object_ = object;
}

KQPictureSearch::~KQPictureSearch()
{
    for (KQPictureSearchAtom*& head : heads_) {
        while (head) {
            // The link is read first because it lives in the atom about to be deleted.
            KQPictureSearchAtom* next = head->next();
            delete head;
            head = next;
        }
    }
}

int KQPictureSearch::bucketOf(int key)
{
    // Keys are entity numbers; a negative one still lands in a bucket rather than outside.
    const int bucket = key % kBuckets;
    // The remainder takes the sign of the key: key -5 gives -5, which becomes bucket 2042.
    return bucket < 0 ? bucket + kBuckets : bucket;
}

KQPictureSearchAtom* KQPictureSearch::firstAtom(int key) const
{
    for (KQPictureSearchAtom* atom = heads_[bucketOf(key)]; atom; atom = atom->next())
        if (atom->key() == key)
            return atom;
    return nullptr;
}

void KQPictureSearch::add(int key, PmObject* object)
{
    KQPictureSearchAtom*& head = heads_[bucketOf(key)];
    head = new KQPictureSearchAtom(key, object, head);
}

PmObject* KQPictureSearch::find(int key) const
{
    const KQPictureSearchAtom* atom = firstAtom(key);
    return atom ? atom->object() : nullptr;
}

int KQPictureSearch::replace(int key, PmObject* object)
{
    KQPictureSearchAtom* atom = firstAtom(key);
    if (!atom)
        return 0;
    atom->setObject(object);
    return 1;
}

int KQPictureSearch::remove(int key)
{
    KQPictureSearchAtom* previous = nullptr;
    for (KQPictureSearchAtom* atom = heads_[bucketOf(key)]; atom; previous = atom, atom = atom->next()) {
        if (atom->key() != key)
            continue;
        if (previous)
            previous->setNext(atom->next());
        else
            heads_[bucketOf(key)] = atom->next();
        delete atom;
        return 1;
    }
    return 0;
}
