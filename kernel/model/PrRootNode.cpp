/*
 * Writes a document as a 256-byte header, an optional preview and a run of records, and reads it
 * back into a root. A save registers the objects first, so that records can name each other by
 * identity, and then writes header, preview and records. A load checks the file, enters this root
 * in the table under its stored identity, lets the object of each record read its own chunks, and
 * has the objects fix themselves up once the reading has stopped. Both reach the table through
 * PmObject::hash_entity, which TableInUse sets for their duration.
 */
#include "kernel/model/PrRootNode.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/ObjectRefs.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmParam.h"
#include "kernel/model/PrFactory.h"
#include "kernel/model/PrFile.h"
#include "kernel/model/PrHash.h"
#include "kernel/model/SfModel.h"
#include "kernel/model/SfView.h"
#include "kernel/model/SfWorkC.h"
#include "platform/ByteCursor.h"
#include "platform/ByteWriter.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

int PrRootNode::version_check = 1;

namespace {

/// Makes a table of the document's size the one of the save or load in progress, and takes it
/// away again at the end of the scope.
class TableInUse {
public:
    TableInUse() : table(new PrHash(PrHash::kDocumentBuckets))
    {
        table->ref();
        PmObject::hash_entity = table;
    }
    ~TableInUse()
    {
        // Sets null and not the previous table, so two of these must not be alive at once: when
        // the inner one ended, the outer save or load would be left without a table.
        PmObject::hash_entity = nullptr;
        table->unref();
    }
    TableInUse(const TableInUse&) = delete;
    TableInUse& operator=(const TableInUse&) = delete;
    PrHash* table;
};

// Initialized at compile time, so a class named by another file's static initializer cannot be
// overwritten by a later initialization here.
constinit PrRootNode::MillingInfoClass millingInfoClass;

/// A new, empty milling information object (count 0) made by the object file's factory, or null
/// when no class has been named.
PmObject* newMillingInfo()
{
    return millingInfoClass.of ? PrFactory::make(millingInfoClass.typeId) : nullptr;
}

// Eight 32-bit words as savePart writes them, six identities and two zeros; the short form has
// room for the six identities alone.
constexpr int kRootChunkLength = 32;
constexpr int kShortRootChunkLength = 24;

} // namespace

void PrRootNode::setMillingInfoClass(MillingInfoClass kind)
{
    millingInfoClass = kind;
}

PrRootNode::PrRootNode()
{
    header[9] = 1;
}

// View, work coordinates, status and parameters are the same objects in both roots, so a change
// made through one shows in the other. The header is copied and can differ afterwards.
PrRootNode::PrRootNode(PrRootNode* other, int shareModel)
{
    if (shareModel) {
        model = kq::held(other->model);
    } else {
        model = kq::held(new SfModel());
        model->setupList();
    }
    view = kq::held(other->view);
    workC = kq::held(other->workC);
    status = kq::held(other->status);
    params = kq::held(other->params);
    for (int i = 0; i < kHeaderWords; ++i)
        header[i] = other->header[i];
}

PrRootNode::~PrRootNode()
{
    kq::release(model);
    kq::release(view);
    kq::release(workC);
    kq::release(status);
    kq::release(params);
    kq::release(milling);
}

KQMillingInfo* PrRootNode::GetMillingInfo()
{
    if (!milling)
        milling = kq::held(newMillingInfo());
    // An object gets into `milling` only after `of` was found set, so the call is valid as long as
    // the named class is not taken back later.
    return milling ? millingInfoClass.of(milling) : nullptr;
}

PmObject* PrRootNode::getStatusData(int typeId) const
{
    return status ? status->searchItem(typeId) : nullptr;
}

// Walks the list with the list's own cursor. A call therefore moves that cursor although the
// method is const, and a caller in the middle of its own walk of the status list loses its place.
PmParam* PrRootNode::getParamData(int typeId, int number) const
{
    if (!status || !status->top())
        return nullptr;
    do {
        PmObject* item = status->item();
        // In a do loop, continue goes to the condition, so next() still steps past an item of
        // another type.
        if (item->isA() != typeId)
            continue;
        // Type id and number must both match; an item with the right id that is not a PmParam is
        // passed over.
        auto* p = dynamic_cast<PmParam*>(item);
        if (p && p->number() == number)
            return p;
    } while (status->next());
    return nullptr;
}

int PrRootNode::setParamStr(const char* text, int number)
{
    if (!status)
        return 0;
    if (auto* p = dynamic_cast<PmParamStr*>(getParamData(PmParamStr::kTypeId, number)))
        p->setString(text);
    else
        status->appendLast(new PmParamStr(text, number));
    return 1;
}

int PrRootNode::checkRootModel()
{
    if (!model) {
        model = kq::held(new SfModel());
        model->setupList();
    }
    return 0;
}

int PrRootNode::checkRootView()
{
    if (!view) {
        view = kq::held(new SfViewMg());
        auto* set = kq::held(new SfView());
        view->addView(set);
        // Gives up the reference taken two lines above, once the view has been handed to the
        // manager.
        set->unref();
    }
    return 0;
}

int PrRootNode::checkRootWorkC()
{
    if (!workC) {
        auto* manager = new SfWorkCMg();
        manager->setupWork();
        manager->setCurrent(new SfWorkC());
        workC = kq::held(manager);
    }
    return 0;
}

int PrRootNode::checkRootStatus()
{
    if (!status)
        status = kq::held(new PmList());
    return 0;
}

int PrRootNode::checkRootParam()
{
    if (!params)
        params = kq::held(new PmList());
    return 0;
}

int PrRootNode::checkRoot()
{
    checkDBType();
    checkRootModel();
    checkRootView();
    checkRootWorkC();
    checkRootStatus();
    checkRootParam();
    if (!milling)
        milling = kq::held(newMillingInfo());
    return 1;
}

// Must run before any savePart of the same save, because the records store identities and an
// object gets its identity by being registered.
void PrRootNode::registerSave()
{
    PmObject::registerSave();
    for (PmObject* root :
         {static_cast<PmObject*>(model), static_cast<PmObject*>(view), static_cast<PmObject*>(workC),
          static_cast<PmObject*>(status), static_cast<PmObject*>(params), static_cast<PmObject*>(milling)})
        if (root)
            root->registerSave();
}

// The order of the words is the file format and differs from the order in registerSave: model,
// work coordinates, status, parameters, view, milling. loadPart picks them out by the same
// positions.
int PrRootNode::savePart(PrFile* file)
{
    platform::ByteWriter w;
    w.i32(kq::savedIdentity(model));
    w.i32(kq::savedIdentity(workC));
    w.i32(kq::savedIdentity(status));
    w.i32(kq::savedIdentity(params));
    w.i32(kq::savedIdentity(view));
    w.i32(kq::savedIdentity(milling));
    w.i32(0);
    w.i32(0);
    return kq::writeChunk(file, kPrRootNodeId, w);
}

int PrRootNode::loadPart(PrFile* file)
{
    const int length = loadCheck(file, kPrRootNodeId);
    if (length != kRootChunkLength && length != kShortRootChunkLength) {
        if (length > 0)
            file->skip(length);
        return 0;
    }
    // All words are read before anything is released, so a chunk that ends early leaves the
    // present root objects in place. The short form fills ids[0] to ids[5], which are the ones
    // used below.
    std::int32_t ids[8] = {};
    for (int i = 0; i < length / 4; ++i)
        if (!file->readInt(ids[i]))
            return 0;
    kq::release(model);
    kq::release(workC);
    kq::release(status);
    kq::release(params);
    kq::release(view);
    kq::release(milling);
    // An identity whose object is of another class ends as null here, through the cast.
    model = kq::held(dynamic_cast<SfModel*>(kq::resolveReference(ids[0], kSfModelId)));
    workC = kq::held(dynamic_cast<SfWorkCMg*>(kq::resolveReference(ids[1], kSfWorkCMgId)));
    status = kq::held(dynamic_cast<PmList*>(kq::resolveReference(ids[2], PmList::kTypeId)));
    params = kq::held(dynamic_cast<PmList*>(kq::resolveReference(ids[3], PmList::kTypeId)));
    view = kq::held(dynamic_cast<SfViewMg*>(kq::resolveReference(ids[4], kSfViewMgId)));
    // Without a named class the sixth identity is ignored. With one, `of` decides whether the
    // stored object really belongs to that class.
    if (millingInfoClass.of) {
        PmObject* stored = kq::resolveReference(ids[5], millingInfoClass.typeId);
        milling = kq::held(stored && millingInfoClass.of(stored) ? stored : nullptr);
    }
    return 1;
}

int PrRootNode::saveToFile(const char* path, int previewLength, const void* preview)
{
    PrFile file(path);
    if (!file.open(false))
        return 0;
    bool recordsWritten = true;
    {
        // The scope ends before the file is closed, so the table is gone by the time the result is
        // worked out.
        TableInUse use;
        PrHash* table = use.table;
        // Comes before the header is filled, since words 3 and 8 take the root's identity and the
        // entry count from the table.
        registerSave();
        const int previewBytes = previewLength > 0 && preview ? previewLength : 0;
        header[0] = kMagic;
        // Offset of the first record, where load seeks to. With a preview of 1000 bytes it is
        // 1256, without one 256.
        header[1] = kHeaderBytes + previewBytes;
        header[2] = isA();
        header[3] = static_cast<std::int32_t>(table->identityOf(this));
        header[4] = kPartVersion;
        header[5] = previewBytes;
        header[8] = table->count();
        platform::ByteWriter head;
        for (std::int32_t word : header)
            head.i32(word);
        if (file.write(kHeaderBytes, head.data().data()) != kHeaderBytes)
            recordsWritten = false;
        if (previewBytes > 0 && file.write(previewBytes, preview) != previewBytes)
            recordsWritten = false;
        // The root first, then the status and parameter items in list order, then the rest;
        // every record that fails counts against the result.
        if (!table->saveObject(&file, this))
            recordsWritten = false;
        // An item that stands in both lists is harmless: saveObject answers 1 for a record already
        // written.
        for (PmList* list : {status, params}) {
            if (!list || !list->top())
                continue;
            do {
                if (!table->saveObject(&file, list->item()))
                    recordsWritten = false;
            } while (list->next());
        }
        if (!table->saveAll(&file))
            recordsWritten = false;
    }
    const int status0 = file.status();
    const int closed = file.close();
    return status0 && closed && recordsWritten ? 1 : 0;
}

bool PrRootNode::readHeader(PrFile* file)
{
    std::uint8_t bytes[kHeaderBytes];
    if (file->read(kHeaderBytes, bytes) != kHeaderBytes)
        return false;
    platform::ByteCursor c(bytes, sizeof bytes);
    for (std::int32_t& word : header)
        word = c.i32();
    return true;
}

PrFile* PrRootNode::checkFile(const char* path)
{
    auto file = std::make_unique<PrFile>(path);
    if (!file->open(true))
        return nullptr;
    // Zeros stay in place for words a short file cannot deliver, so such a file fails the
    // comparison with the magic number.
    std::int32_t words[5] = {};
    for (std::int32_t& word : words)
        file->readInt(word);
    if (words[0] != getDBType() || words[2] != isA()) {
        std::printf("ERROR : MAGIC=%X ID=%X\n", static_cast<unsigned>(words[0]), static_cast<unsigned>(words[2]));
        return nullptr;
    }
    // With the check on, version 12 is refused while 11 and older pass; any mode other than 1 lets
    // newer versions through.
    if (words[4] > kPartVersion && version_check == 1) {
        std::printf("PART_VERSION ERROR : PART=%d MODULE=%d\n", words[4], kPartVersion);
        return nullptr;
    }
    file->seek(0, 0);
    return file.release();
}

int PrRootNode::skipData(PrFile* file, int typeId)
{
    return PrHash::skipRecord(file, typeId);
}

int PrRootNode::load(const char* path)
{
    std::unique_ptr<PrFile> file(checkFile(path));
    if (!file)
        return kLoadFailed;
    bool partial = false;
    bool damaged = false;
    {
        TableInUse use;
        PrHash* table = use.table;
        std::int32_t words[4] = {};
        for (std::int32_t& word : words)
            file->readInt(word);
        // Enters this root before any record is read, so that the root's record and references to
        // it resolve to this object and not to a new one from the factory.
        table->add(static_cast<std::uint32_t>(words[3]), isA(), this);
        // An unusable record offset counts as a load that stopped early, not as a failed one.
        if (words[1] < 0 || !file->seek(words[1], 0)) {
            partial = true;
        } else {
            // The loop below stops on this flag, so a mark left by earlier reads would end it
            // after the first record.
            file->clearRanShort();
            // Records until fewer than a record head's 8 bytes are left. A record that fails,
            // or that the file ends inside, stops the reading: what was read before stays.
            while (file->left() >= 8) {
                std::int32_t typeId = 0, identity = 0;
                file->readInt(typeId);
                file->readInt(identity);
                // The object may exist already, made when an earlier record referred to it; its
                // own record then fills it in.
                PmObject* object = table->resolve(static_cast<std::uint32_t>(identity), typeId);
                const bool ok = object ? object->loadPart(file.get()) != 0 : skipData(file.get(), typeId) != 0;
                if (!ok || file->ranShort()) {
                    partial = partial || !ok || file->ranShort();
                    break;
                }
            }
        }
        // The order matters: fixing up is what can mark the table damaged, and releaseUnreferenced
        // makes the entries forget their objects, so it comes last.
        table->registerLoadAll();
        damaged = table->damaged();
        table->releaseUnreferenced();
    }
    // Also runs after a partial load, on whatever model the root's record brought in.
    if (model)
        model->finishLoad();
    const int fileStatus = file->status();
    file->close();
    if (!fileStatus || damaged)
        return kLoadFailed;
    return partial ? kLoadPartial : kLoaded;
}

int PrRootNode::loadFromFile(const char* path)
{
    return load(path);
}

int PrRootNode::loadFromFileWithoutMillingInfo(const char* path)
{
    const int result = load(path);
    kq::release(milling);
    return result;
}

int PrRootNode::LoadFileHeader(const char* path)
{
    std::unique_ptr<PrFile> file(checkFile(path));
    if (!file)
        return -1;
    readHeader(file.get());
    return 0;
}

void* PrRootNode::GetPrevirewDIB(const char* path)
{
    std::unique_ptr<PrFile> file(checkFile(path));
    if (!file || !readHeader(file.get()))
        return nullptr;
    // readHeader has left the file at byte 256, where saveToFile puts the preview. It has also
    // overwritten this root's own header words. A length beyond the rest of the file is refused
    // before memory is taken for it.
    const std::int32_t length = header[5];
    if (length <= 0 || length > file->left())
        return nullptr;
    void* block = std::malloc(static_cast<std::size_t>(length));
    if (!block)
        return nullptr;
    if (file->read(length, block) != length) {
        std::free(block);
        return nullptr;
    }
    return block;
}

int PrRootNode::GetHeader(int i) const
{
    return i >= 0 && i < kHeaderWords ? header[i] : -1;
}

int PrRootNode::SetHeader(int i, int v)
{
    // saveToFile fills words 0 to 5 and word 8 itself; words from 9 on are written as they were
    // set here.
    if (i < 9 || i >= kHeaderWords)
        return -1;
    header[i] = v;
    return v;
}
