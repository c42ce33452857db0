// Round trips through the object file for the entity tests.
#include "kernel/model/tests/ObjectStream.h"

#include "kernel/model/PrFile.h"
#include "kernel/model/PrHash.h"
#include "platform/LittleEndian.h"
#include "platform/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace kqtest {

// Writes objects to a real file in a temporary folder, reads the stream back, and rebuilds objects
// from such a stream. Saving and loading both work through a table of identities that
// PmObject::hash_entity points to for the duration, so the two cannot overlap. All roots are
// registered before the first record is written, so that references between them already have
// identities. The file is closed before it is opened again for reading, and the folder lives until
// the read is done.
std::vector<std::uint8_t> saveObjects(std::initializer_list<PmObject*> roots)
{
    auto* table = new PrHash(PrHash::kDocumentBuckets);
    table->ref();
    PmObject::hash_entity = table;
    for (PmObject* root : roots)
        root->registerSave();
    platform::PrivateTempFolder folder("kqentity");
    const std::string path = (folder.path() / "objects.kq").string();
    {
        PrFile file(path.c_str());
        EXPECT_EQ(file.open(false), 1);
        for (PmObject* root : roots)
            EXPECT_NE(table->saveObject(&file, root), 0);
        EXPECT_EQ(table->saveAll(&file), 1);
        EXPECT_EQ(file.close(), 1);
    }
    // Cleared before the table is released, so the shared pointer does not outlive it.
    PmObject::hash_entity = nullptr;
    table->unref();

    PrFile back(path.c_str());
    EXPECT_EQ(back.open(true), 1);
    std::vector<std::uint8_t> stream(static_cast<std::size_t>(back.left()));
    EXPECT_EQ(back.read(static_cast<int>(stream.size()), stream.data()), static_cast<int>(stream.size()));
    return stream;
}

std::size_t chunkAt(const std::vector<std::uint8_t>& stream, int id, int length)
{
    // Moves on by single bytes, not by chunks, so payload bytes that happen to equal the id and
    // length would match as well.
    for (std::size_t i = 0; i + 8 <= stream.size(); ++i)
        if (platform::loadI32(stream.data() + i) == id && platform::loadI32(stream.data() + i + 4) == length)
            return i;
    return stream.size();
}

std::vector<std::int32_t> words(const std::vector<std::uint8_t>& stream)
{
    std::vector<std::int32_t> out;
    for (std::size_t i = 0; i + 4 <= stream.size(); i += 4)
        out.push_back(platform::loadI32(stream.data() + i));
    return out;
}

LoadedObjects::LoadedObjects(const std::vector<std::uint8_t>& stream)
{
    PrFile file(stream);
    PrHash table(PrHash::kDocumentBuckets);
    table.ref(); // on the stack: nobody may delete it
    PmObject::hash_entity = &table;
    read = table.loadRecords(&file);
    // Runs after all records are read, because a record may refer to one that comes later in the
    // stream.
    table.registerLoadAll();
    // Records skipped leave holes: every identity the table knows is looked at.
    for (int k = 1; k <= table.count(); ++k) {
        // Identities are evenly spaced; k = 1 is one step past kFirstIdentity.
        PmObject* o = table.objectOf(PrHash::kFirstIdentity + PrHash::kIdentityStep * static_cast<std::uint32_t>(k));
        // The reference is taken while the table still exists and keeps the object alive after it.
        // A null keeps its place, so positions still match identities.
        kept.push_back(o != nullptr ? o->ref() : nullptr);
    }
    PmObject::hash_entity = nullptr;
}

LoadedObjects::~LoadedObjects()
{
    for (PmObject* o : kept) {
        if (o != nullptr)
            o->unref();
    }
}

PmObject* LoadedObjects::object(int k) const
{
    // Identity 1 is at index 0. A k outside the range gives null, the same answer as for a skipped
    // record.
    return k >= 1 && k <= static_cast<int>(kept.size()) ? kept[static_cast<std::size_t>(k - 1)] : nullptr;
}

} // namespace kqtest
