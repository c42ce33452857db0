// The root of a kernel document: its six root objects (shape model, view manager, work
// coordinate manager, status list, parameter list and milling information) and the 64-word
// header, with the whole-file operations of the object file: save with a preview image, load,
// header and preview reading, and the checks that a file is a readable kernel document.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"

#include <cstdint>

class KQMillingInfo;
class PmList;
class PmParam;
class SfModel;
class SfViewMg;
class SfWorkCMg;

inline constexpr int kPrRootNodeId = 80;

class KQ_EXPORT PrRootNode : public PmObject {
public:
    /// "KQ0D" read as a big-endian number: the first word of every kernel document.
    static constexpr std::int32_t kMagic = 0x4B513044;
    /// The newest part version this code writes and reads.
    static constexpr int kPartVersion = 11;
    static constexpr int kHeaderWords = 64;
    static constexpr int kHeaderBytes = 256;

    /// Results of the loads.
    static constexpr int kLoadFailed = 0;
    static constexpr int kLoaded = 1;
    /// The reading stopped early (a record failed or the file ends inside one): the document
    /// holds what was read before.
    static constexpr int kLoadPartial = 2;

    /// 1 (newer part versions refused) until `versionCheckMode` changes it.
    static int version_check;

    /// The class of the milling information, which the milling room defines and names here when
    /// the library is loaded: the type id the object file makes it by, and the object as one
    /// (null for an object of another class). Until then a root holds no milling information.
    struct MillingInfoClass {
        int typeId = 0;
        KQMillingInfo* (*of)(PmObject* object) = nullptr;
    };
    static void setMillingInfoClass(MillingInfoClass kind);

    /// No root objects; header words 0 except word 9 = 1.
    PrRootNode();
    /// Shares the other root's objects (a new prepared model unless `shareModel`); no milling
    /// information; the other root's header.
    PrRootNode(PrRootNode* other, int shareModel);
    PrRootNode(const PrRootNode&) = delete;
    PrRootNode& operator=(const PrRootNode&) = delete;
    ~PrRootNode() override;

    int isA() const override { return kPrRootNodeId; }
    virtual std::int32_t getDBType() const { return kMagic; }
    void registerSave() override;
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;

    SfModel* getModel() const { return model; }
    SfViewMg* getView() const { return view; }
    SfWorkCMg* getWorkCMg() const { return workC; }
    PmList* getStatus() const { return status; }
    PmList* getParamList() const { return params; }
    /// The milling information, made first when there is none.
    KQMillingInfo* GetMillingInfo();
    /// The first status item of that type id, or null.
    PmObject* getStatusData(int typeId) const;
    /// The first status item of that type id and parameter number, or null.
    PmParam* getParamData(int typeId, int number) const;
    /// Sets the text of the status list's text parameter of that number, or appends one:
    /// 1, or 0 without status list.
    int setParamStr(const char* text, int number);

    /// Makes the missing root objects of a new document. Returns 1.
    int checkRoot();
    int checkDBType() { return 1; }
    int checkRootModel();
    int checkRootView();
    int checkRootWorkC();
    int checkRootStatus();
    int checkRootParam();

    /// Writes the document: 1 when the file was written and closed and every record was
    /// written, else 0.
    int saveToFile(const char* path, int previewLength, const void* preview);
    /// Reads a document into this (fresh) root: `kLoaded`, `kLoadPartial`, or `kLoadFailed`
    /// when the file cannot be opened or is not a readable kernel document, or when its
    /// references tie a composite into its own members.
    int loadFromFile(const char* path);
    /// The same, then drops the milling information.
    int loadFromFileWithoutMillingInfo(const char* path);
    /// The file opened for reading and positioned at 0 when it is a kernel document of a
    /// readable part version (messages otherwise); null when not. The caller deletes it.
    PrFile* checkFile(const char* path);
    /// Skips a record the factory does not make. 1, or 0 at the end of the file.
    int skipData(PrFile* file, int typeId);
    /// Reads the header into this root: 0, or -1 when the file is not a document.
    int LoadFileHeader(const char* path);
    /// The preview image (malloc'ed, the caller frees it), or null for a file without one or
    /// that is not a document.
    void* GetPrevirewDIB(const char* path);
    /// Header word i (0 to 63), else -1.
    int GetHeader(int i) const;
    /// Sets word 9 to 63 and returns v; -1 (nothing changed) for the format's words 0 to 8.
    int SetHeader(int i, int v);
    static void versionCheckMode(int mode) { version_check = mode; }

private:
    int load(const char* path);
    bool readHeader(PrFile* file);

    SfModel* model = nullptr;
    SfViewMg* view = nullptr;
    SfWorkCMg* workC = nullptr;
    PmList* status = nullptr;
    PmList* params = nullptr;
    /// The milling information (`MillingInfoClass`), held as the object it is.
    PmObject* milling = nullptr;
    std::int32_t header[kHeaderWords] = {};
};
