// Settings a project carries beside its placement: the wall switch of the milling constraint,
// and the records of its extension list for the raised bottom, the solid mesh, positioning
// holes, surfacing and the lights of the view.
#include "kernel/milling/KQDisplayLines.h"
#include "kernel/milling/KQGeneralParameter.h"
#include "kernel/milling/KQProject.h"
#include "kernel/model/ObjectRefs.h"
#include "kernel/model/PmList.h"

#include <algorithm>

namespace {

// An id tells the records apart, and a list is fetched by the id of the record at its head:
// SetPosHoleInfo puts a kPosHoleInfoId record first in the list it later asks GetExtData for, and
// lightList does the same with kLightModelId. The holes and lights behind that head carry ids of
// their own, so a search can step over the head.
constexpr int kSolidMeshId = 6;
constexpr int kRaisedBottomId = 7;
constexpr int kSurfacingId = 0;
constexpr int kPosHoleInfoId = 101;
constexpr int kPosHoleId = 102;
constexpr int kLightModelId = 201;
constexpr int kLightId = 202;

// Null when the item is of another class, so callers that walk a mixed list test the result before
// they ask for the id.
KQGeneralParameter* generalRecord(PmObject* item)
{
    return dynamic_cast<KQGeneralParameter*>(item);
}

int integerAt(const KQGeneralParameter* record, int slot)
{
    // The preset 0 is what callers get when getInteger leaves the value alone, as its result is
    // not looked at; realAt does the same with 0.0.
    int value = 0;
    (void)record->getInteger(slot, value);
    return value;
}

double realAt(const KQGeneralParameter* record, int slot)
{
    double value = 0.0;
    (void)record->getReal(slot, value);
    return value;
}

// The light record's reals in slot order, as members of the caller's record.
constexpr float KQLightParameter::*kLightReals[31] = {
    &KQLightParameter::f0,  &KQLightParameter::f1,  &KQLightParameter::f2,  &KQLightParameter::f3,
    &KQLightParameter::f20, &KQLightParameter::f21, &KQLightParameter::f22, &KQLightParameter::f23,
    &KQLightParameter::f4,  &KQLightParameter::f5,  &KQLightParameter::f6,  &KQLightParameter::f24,
    &KQLightParameter::f25, &KQLightParameter::f26, &KQLightParameter::f27, &KQLightParameter::f28,
    &KQLightParameter::f8,  &KQLightParameter::f9,  &KQLightParameter::f10, &KQLightParameter::f11,
    &KQLightParameter::f12, &KQLightParameter::f13, &KQLightParameter::f14, &KQLightParameter::f15,
    &KQLightParameter::f16, &KQLightParameter::f17, &KQLightParameter::f18, &KQLightParameter::f19,
    &KQLightParameter::f29, &KQLightParameter::f30, &KQLightParameter::f31,
};

// The first light record of that number in the light list, or null.
KQGeneralParameter* lightRecord(PmList* list, int lightNumber)
{
    // The walk moves the list's own cursor and leaves it on the match. The light model record at
    // the head is passed over because its id is not kLightId.
    for (int more = list->top(); more; more = list->next()) {
        KQGeneralParameter* record = generalRecord(list->item());
        if (record && record->getID() == kLightId && integerAt(record, 0) == lightNumber)
            return record;
    }
    return nullptr;
}

} // namespace

// Wall switch -----------------------------------------------------------------------------------

int KQProject::EnableWallTaper(int enable)
{
    // Any nonzero enable is stored as 1, but the caller gets back the number it passed.
    const int value = enable != 0 ? 1 : 0;
    bool changed = false;
    // All four sides take the same value, including those at -1 (no wall), which therefore become
    // wall sides. With types {-1, 0, 0, 0} and enable 0 the first side differs, so changed is set
    // and the types end as {0, 0, 0, 0}.
    for (int& type : constraintType) {
        changed = changed || type != value;
        type = value;
    }
    // Setting the switch to what it already is must not invalidate the cutter paths, so this
    // depends on a side having really changed.
    if (changed)
        requireAllCL();
    return enable;
}

int KQProject::IsEnableWallTaper() const
{
    // Side 0 answers for all four, which holds after EnableWallTaper since that writes them alike.
    // Types {0, 1, 1, 1} give 0.
    return constraintType[0] == 1 ? 1 : 0;
}

bool KQProject::IsCreateWall() const
{
    // Types 0 and 1 both count as a wall, and one such side is enough; -1 alone means the side has
    // none. The constraint itself must also be on.
    return millingConstraint != 0 && std::any_of(constraintType, constraintType + 4, [](int t) { return t != -1; });
}

// Raised bottom and solid mesh ------------------------------------------------------------------

KQGeneralParameter* KQProject::InitializeSolidMesh(KQGeneralParameter* record)
{
    (void)record->setInteger(0, 0);
    (void)record->setInteger(1, 500);
    (void)record->setReal(0, 0.5);
    return record;
}

KQGeneralParameter* KQProject::solidMesh()
{
    // The record is looked up once and the pointer kept; the search is repeated only while the
    // member is null. The getters and setters of the mesh settings all come through here, so they
    // work on one record.
    if (solidMeshParam == nullptr)
        solidMeshParam = FindExtension(kSolidMeshId, 5, 5);
    return solidMeshParam;
}

KQGeneralParameter* KQProject::raisedBottom()
{
    if (raisedBottomParam == nullptr)
        raisedBottomParam = FindExtension(kRaisedBottomId, 5, 5);
    return raisedBottomParam;
}

int KQProject::GetRaisedBottomType()
{
    return integerAt(raisedBottom(), 0);
}

int KQProject::SetRaisedBottomType(int type)
{
    // The old value has to be read before the slot is overwritten, since it is the return value;
    // the other setters of this group keep the same order.
    const int previous = GetRaisedBottomType();
    (void)raisedBottom()->setInteger(0, type);
    return previous;
}

double KQProject::GetRaisedBottomHeight()
{
    return realAt(raisedBottom(), 0);
}

double KQProject::SetRaisedBottomHeight(double height)
{
    const double previous = GetRaisedBottomHeight();
    (void)raisedBottom()->setReal(0, height);
    return previous;
}

// Builds a slab of thickness h lying against the face of the box opposite the up direction. It
// uses the height passed in, not the one stored in the record, and the caller receives a new
// object.
KQCubicLines* KQProject::GetRaisedBottomPreviewData(const double* position, const double* size, double height)
{
    const double h = height == 0.0 ? 1.0 : height; // EXACT: only an unset height is replaced
    const double* p = position;
    const double* s = size;
    // The start values serve up direction 0: the slab hangs below the box. For position (0, 0, 0),
    // size (100, 50, 20) and height 5 the corner is (0, 0, -5) and the extents are (100, 50, 5).
    double corner[3] = {p[0], p[1], p[2] - h};
    double extents[3] = {s[0], s[1], h};
    switch (upDirection) {
    case 1:
        // With -Z up the slab sits on the top face; the extents are already right.
        corner[2] = p[2] + s[2];
        break;
    case 2:
    case 3:
        // For +X up the slab lies before the low x face, for -X beyond the high one. The z corner
        // and extent must be put back to the box's own, as the start values were lowered by h. In
        // the example above, direction 3 gives corner (100, 0, 0) and extents (5, 50, 20).
        corner[0] = upDirection == 2 ? p[0] - h : p[0] + s[0];
        corner[2] = p[2];
        extents[0] = h;
        extents[2] = s[2];
        break;
    case 4:
    case 5:
        corner[1] = upDirection == 4 ? p[1] - h : p[1] + s[1];
        corner[2] = p[2];
        extents[1] = h;
        extents[2] = s[2];
        break;
    default: // 0, and any unknown direction is drawn as +Z
        break;
    }
    return new KQCubicLines(extents, corner);
}

int KQProject::GetSolidMeshType()
{
    return integerAt(solidMesh(), 0);
}

int KQProject::SetSolidMeshType(int type)
{
    const int previous = GetSolidMeshType();
    (void)solidMesh()->setInteger(0, type);
    return previous;
}

int KQProject::GetSolidMeshDivisionNumber()
{
    return integerAt(solidMesh(), 1);
}

int KQProject::SetSolidMeshDivisionNumber(int count)
{
    const int previous = GetSolidMeshDivisionNumber();
    (void)solidMesh()->setInteger(1, count);
    return previous;
}

double KQProject::GetSolidMeshLength()
{
    return realAt(solidMesh(), 0);
}

double KQProject::SetSolidMeshLength(double length)
{
    const double previous = GetSolidMeshLength();
    (void)solidMesh()->setReal(0, length);
    return previous;
}

// Type 0 derives the mesh size from the longer of the x and y sides; any other type takes the
// stored length. With the values of InitializeSolidMesh (type 0, 500 divisions) a 200 by 100 stock
// gives 200 / 500 = 0.4. The z size plays no part, and the type is returned so the caller knows
// which rule applied.
int KQProject::GetMeshSize(const double* size, double& meshSize)
{
    const int type = GetSolidMeshType();
    if (type != 0)
        meshSize = GetSolidMeshLength();
    else
        meshSize = std::max(size[0], size[1]) / GetSolidMeshDivisionNumber();
    return type;
}

// Positioning holes -----------------------------------------------------------------------------

namespace {

void readPosHoleInfo(const KQGeneralParameter* record, KQPosHoleParameter& info)
{
    // The slots do not follow the member names: i1 is in slot 3, behind i2 and i3. SetPosHoleInfo
    // writes the same order, and the two must change together.
    info.i0 = integerAt(record, 0);
    info.i2 = integerAt(record, 1);
    info.i3 = integerAt(record, 2);
    info.i1 = integerAt(record, 3);
    for (int k = 0; k < 12; ++k)
        info.r[k] = realAt(record, k);
}

KQGeneralParameter* firstRecordWithId(PmList* list, int id)
{
    // Leaves the list's cursor on the record found, so a caller in the middle of a walk loses its
    // place.
    for (int more = list->top(); more; more = list->next())
        if (KQGeneralParameter* record = generalRecord(list->item()); record && record->getID() == id)
            return record;
    return nullptr;
}

} // namespace

int KQProject::GetPosHoleInfo(KQPosHoleParameter& info)
{
    if (extensionList == nullptr)
        return -1;
    // The cached list is dropped and fetched again, so the holes read afterwards come from the
    // list now in the extension list. When there is none, the cache stays null and the item
    // getters return -1.
    kq::release(posHoleList);
    posHoleList = kq::held(static_cast<PmList*>(GetExtData(kPosHoleInfoId)));
    if (posHoleList == nullptr)
        return -1;
    readPosHoleInfo(generalRecord(posHoleList->topItem()), info);
    return 0;
}

int KQProject::GetNumberOfPosHoleItem()
{
    if (extensionList == nullptr || posHoleList == nullptr)
        return -1;
    // Rewinds to the information record, so the next GetPosHoleItem steps onto the first hole.
    // Calling this during a walk starts it over.
    posHoleList->top();
    // The information record at the head is not a hole: a list of 4 items reports 3.
    return posHoleList->countItem() - 1;
}

int KQProject::GetPosHoleItem(double* position, double& a, double& b)
{
    // Each call steps forward before it reads, which is how the information record at the head is
    // skipped. The list must have been cached by an earlier call; -1 means no list or no further
    // item.
    if (extensionList == nullptr || posHoleList == nullptr || !posHoleList->next())
        return -1;
    PmObject* item = posHoleList->item();
    if (item == nullptr)
        return -2;
    const KQGeneralParameter* hole = generalRecord(item);
    // The cursor has already moved when -2 or -3 is returned, so a further call goes on with the
    // item after it. The outputs are untouched on every failure.
    if (hole == nullptr || hole->getID() != kPosHoleId)
        return -3;
    for (int k = 0; k < 3; ++k)
        position[k] = realAt(hole, k);
    a = realAt(hole, 3);
    b = realAt(hole, 4);
    return 0;
}

int KQProject::SetPosHoleInfo(const KQPosHoleParameter& info)
{
    PmList* ext = extensions();
    // A list already in the project is reused, so its holes survive a change of the information
    // record.
    if (posHoleList == nullptr)
        posHoleList = kq::held(static_cast<PmList*>(GetExtData(kPosHoleInfoId)));
    KQGeneralParameter* record = posHoleList ? firstRecordWithId(posHoleList, kPosHoleInfoId) : nullptr;
    if (posHoleList == nullptr) {
        posHoleList = kq::held(new PmList);
        ext->appendLast(posHoleList);
        // The information record must go in first: GetPosHoleInfo reads it as the top item, and
        // the count and the walk both take the head to be something other than a hole.
        record = new KQGeneralParameter(kPosHoleInfoId, 4, 12);
        posHoleList->appendLast(record);
    }
    if (record == nullptr)
        return -1; // a cached list that lost its information record
    (void)record->setInteger(0, info.i0);
    (void)record->setInteger(1, info.i2);
    (void)record->setInteger(2, info.i3);
    (void)record->setInteger(3, info.i1);
    for (int k = 0; k < 12; ++k)
        (void)record->setReal(k, info.r[k]);
    return 0;
}

int KQProject::ClearAllPosHoleItem()
{
    if (extensionList == nullptr) {
        extensions();
        return 0;
    }
    if (posHoleList == nullptr)
        posHoleList = kq::held(static_cast<PmList*>(GetExtData(kPosHoleInfoId)));
    if (posHoleList) {
        // Only hole records match, so the information record stays and the list remains usable for
        // SetPosHoleItem.
        auto isHole = [](PmObject* item, void*) {
            const KQGeneralParameter* record = dynamic_cast<KQGeneralParameter*>(item);
            return record && record->getID() == kPosHoleId ? 1 : 0;
        };
        posHoleList->removeOnConditionWhileAtEnd(isHole, nullptr);
        posHoleList->top();
    }
    return 0;
}

int KQProject::SetPosHoleItem(const double* position, double a, double b)
{
    // Without a cached list the hole is not stored, yet the result is still 0. SetPosHoleInfo,
    // which makes the list when needed, therefore has to come first.
    if (posHoleList == nullptr)
        return 0;
    auto* hole = new KQGeneralParameter(kPosHoleId, 1, 5);
    for (int k = 0; k < 3; ++k)
        (void)hole->setReal(k, position[k]);
    (void)hole->setReal(3, a);
    (void)hole->setReal(4, b);
    posHoleList->append(hole);
    return 0;
}

// Surfacing ---------------------------------------------------------------------------------------

int KQProject::GetSurfacingParameter(KQSurfacingParameter& parameter)
{
    if (extensionList == nullptr)
        return -1;
    // The sizes 0, 0 go with a search that may come back null, which is reported as -1 with the
    // caller's record unchanged.
    const KQGeneralParameter* record = FindExtension(kSurfacingId, 0, 0);
    if (record == nullptr)
        return -1;
    // s0 and s2 trade places in the record: slot 0 holds s2 and slot 2 holds s0, matching
    // SetSurfacingParameter.
    parameter.s2 = integerAt(record, 0);
    parameter.s1 = integerAt(record, 1);
    parameter.s0 = integerAt(record, 2);
    parameter.s3 = integerAt(record, 3);
    parameter.s4 = integerAt(record, 4);
    for (int k = 0; k < 14; ++k)
        parameter.d[k] = realAt(record, k);
    // Records written before the fifteenth value existed end at index 13.
    parameter.d[14] = record->getMaxRealUsed() > 13 ? realAt(record, 14) : 0.0;
    return 0;
}

int KQProject::SetSurfacingParameter(const KQSurfacingParameter& parameter)
{
    // Called for its effect: extensionList is used directly below and must exist by then.
    extensions();
    KQGeneralParameter* record = FindExtension(kSurfacingId, 0, 0);
    if (record) {
        // The used counts are highest indices, so slot 4 needs a size of 5 and slot 14 a size of
        // 15. A record ending at real index 13 is enlarged here before the loop below writes its
        // fifteenth value.
        if (record->getMaxIntegerUsed() <= 4)
            record->changeIntegerSize(5);
        if (record->getMaxRealUsed() <= 14)
            record->changeRealSize(15);
    } else {
        record = new KQGeneralParameter(kSurfacingId, 5, 15);
        extensionList->appendLast(record);
    }
    (void)record->setInteger(0, parameter.s2);
    (void)record->setInteger(1, parameter.s1);
    (void)record->setInteger(2, parameter.s0);
    (void)record->setInteger(3, parameter.s3);
    (void)record->setInteger(4, parameter.s4);
    for (int k = 0; k < 15; ++k)
        (void)record->setReal(k, parameter.d[k]);
    return 0;
}

// Light model and lights --------------------------------------------------------------------------

PmList* KQProject::lightList()
{
    PmList* ext = extensions();
    auto* list = static_cast<PmList*>(GetExtData(kLightModelId));
    // The model record is appended at once, which makes it the head that both light model
    // functions read through topItem; lights are added behind it.
    if (list == nullptr) {
        list = new PmList;
        ext->appendLast(list);
        list->appendLast(new KQGeneralParameter(kLightModelId, 3, 4));
    }
    return list;
}

int KQProject::SetLightModelParameter(const KQLightModelParameter* parameter)
{
    PmList* list = lightList();
    // A null parameter still leaves the list and its model record in place, because lightList has
    // already run.
    if (parameter == nullptr)
        return 0;
    KQGeneralParameter* model = generalRecord(list->topItem());
    (void)model->setInteger(0, parameter->k0);
    (void)model->setInteger(1, parameter->k5);
    (void)model->setInteger(2, parameter->k6);
    for (int k = 0; k < 4; ++k)
        (void)model->setReal(k, parameter->c[k]);
    return 0;
}

int KQProject::GetLightModelParameter(KQLightModelParameter* parameter)
{
    // Reading goes to GetExtData rather than lightList, so asking for the model never creates one;
    // -1 says there is none.
    auto* list = static_cast<PmList*>(GetExtData(kLightModelId));
    const KQGeneralParameter* model = list ? generalRecord(list->topItem()) : nullptr;
    if (model == nullptr)
        return -1;
    // With a null parameter the call is a plain test for existence: 0 when the record is there.
    if (parameter == nullptr)
        return 0;
    parameter->k0 = integerAt(model, 0);
    parameter->k5 = integerAt(model, 1);
    parameter->k6 = integerAt(model, 2);
    for (int k = 0; k < 4; ++k)
        parameter->c[k] = static_cast<float>(realAt(model, k));
    return 0;
}

int KQProject::SetLightParameter(int lightNumber, const KQLightParameter* parameter)
{
    PmList* list = lightList();
    KQGeneralParameter* record = lightRecord(list, lightNumber);
    // An unknown number gets a new record at the end, sized for the 2 integers and 31 reals that
    // make up the 33 words of the caller's record.
    if (record == nullptr) {
        record = new KQGeneralParameter(kLightId, 2, 31);
        list->appendLast(record);
    }
    if (parameter == nullptr)
        return 0;
    (void)record->setInteger(0, parameter->lightNumber);
    (void)record->setInteger(1, parameter->lightOption);
    // The shared member table fixes the slot order for writing and reading alike. It is not the
    // order of declaration: slot 4 holds f20, while f4 is in slot 8.
    for (int k = 0; k < 31; ++k)
        (void)record->setReal(k, parameter->*kLightReals[k]);
    return 0;
}

int KQProject::GetLightParameter(int lightNumber, KQLightParameter* parameter)
{
    auto* list = static_cast<PmList*>(GetExtData(kLightModelId));
    // The search compares the number kept in slot 0, which SetLightParameter takes from the
    // caller's record and not from its lightNumber argument, so the two must agree for a light to
    // be found again.
    const KQGeneralParameter* record = list ? lightRecord(list, lightNumber) : nullptr;
    if (record == nullptr)
        return -1;
    if (parameter == nullptr)
        return 0;
    parameter->lightNumber = integerAt(record, 0);
    parameter->lightOption = integerAt(record, 1);
    for (int k = 0; k < 31; ++k)
        parameter->*kLightReals[k] = static_cast<float>(realAt(record, k));
    return 0;
}
