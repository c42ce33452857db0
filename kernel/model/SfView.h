// How a kernel document is looked at: view sets of eight views (a pair of matrices and a state
// each) with their layout, and the manager that keeps the current view set and named ones.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpString.h"

#include <cstdint>

namespace platform {
class ByteWriter;
}
class PmList;

inline constexpr int kSfViewId = 141;
inline constexpr int kSfViewMgId = 142;

/// One view's matrices: the view matrix and the base it is made from; both identity when made.
class KQ_EXPORT SfViewMat {
public:
    virtual ~SfViewMat() = default;
    /// Base set to the view's orientation, then `setAllMatrix` with the view size.
    virtual void top(double size);
    virtual void front(double size);
    virtual void left(double size);
    virtual void right(double size);
    virtual void iso(double size);
    /// Base = base x scale(1 / size) (a size below 1 counts as 1); the view matrix = base.
    void setAllMatrix(double size);
    /// Bytes of the stored matrices.
    static int getSize() { return 256; }
    void save(platform::ByteWriter& w) const;
    /// From 256 stored bytes.
    void load(const std::uint8_t* bytes);

    SpMat44 view;
    SpMat44 base;
};

/// One view's state record (96 bytes stored) and name.
struct SfViewStat_data {
    SpCoord3 position;
    double width = 0.0;
    double height = 0.0;
    SpCoord3 point2;
    SpCoord3 point3;
    std::uint8_t effective = 0;
    std::uint8_t detectable = 0;
    std::uint8_t visible = 0;
    std::uint8_t clipping = 0;
    std::uint8_t drawWithClip = 0;
    std::uint8_t spare[3] = {};
};

class KQ_EXPORT SfViewStat {
public:
    virtual ~SfViewStat() = default;
    void initialize();
    virtual int isEffective() const { return d.effective; }
    virtual int effective(int v)
    {
        d.effective = static_cast<std::uint8_t>(v);
        return v;
    }
    virtual int isDetectable() const { return d.detectable; }
    virtual int detactable(int v)
    {
        d.detectable = static_cast<std::uint8_t>(v);
        return v;
    }
    virtual int isVisible() const { return d.visible; }
    virtual int visible(int v)
    {
        d.visible = static_cast<std::uint8_t>(v);
        return v;
    }
    virtual int isClipping() const { return d.clipping; }
    virtual int clipping(int v)
    {
        d.clipping = static_cast<std::uint8_t>(v);
        return v;
    }
    virtual int isDrawWithClip() const { return d.drawWithClip; }
    virtual int drawWithClip(int v)
    {
        d.drawWithClip = static_cast<std::uint8_t>(v);
        return v;
    }
    virtual void name(const char* text) { nameText = text; }
    virtual SpString& name() { return nameText; }
    virtual void position(const SpCoord3& p) { d.position = p; }
    virtual void geometry(double w, double h)
    {
        d.width = w;
        d.height = h;
    }
    virtual double width() const { return d.width; }
    virtual void width(double v) { d.width = v; }
    virtual double height() const { return d.height; }
    virtual void height(double v) { d.height = v; }

    /// Stored bytes: the record, the name's counted bytes.
    int getSize() const { return nameText.length() + 101; }
    void save(platform::ByteWriter& w) const;
    const SfViewStat_data& record() const { return d; }

    SfViewStat_data d;
    SpString nameText;
};

class KQ_EXPORT SfView : public PmObject {
public:
    static constexpr int kViews = 8;
    static constexpr double kDefaultSize = 400.0;

    /// Top, front, right and iso views of size 400 in views 0 to 3.
    SfView();

    int isA() const override { return kSfViewId; }
    int savePart(PrFile* file) override;
    /// Reads a chunk with or without its centre and layout name.
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    virtual int currentViewNo() const { return current; }
    /// 0 to 7; other values are ignored.
    virtual void currentViewNo(int n);
    virtual int viewLayout() const { return layout; }
    /// 1 to 4; other values are ignored.
    virtual void viewLayout(int n);

    /// Type 0 top (view 0), 1 front (view 1), 2 right (view 2), 3 iso (view 3), that view made
    /// effective and visible; other types do nothing.
    void reset(int type, double size);
    SfViewMat& viewMatrix(int i) { return matrices[i]; }
    SfViewMat& currentViewMatrix() { return matrices[current]; }
    SfViewStat& viewStatus(int i) { return states[i]; }
    SfViewStat& currentViewStatus() { return states[current]; }
    SpString& layoutName() { return layoutText; }
    void layoutName(const char* name) { layoutText = name; }
    double centerX() const { return cx; }
    double centerY() const { return cy; }
    void centerX(double v) { cx = v; }
    void centerY(double v) { cy = v; }
    void copyData(const SfView* other);

private:
    int layout = 1;
    int current = 0;
    SfViewMat matrices[kViews];
    SfViewStat states[kViews];
    double cx = 0.5;
    double cy = 0.5;
    SpString layoutText;
};

class KQ_EXPORT SfViewMg : public PmObject {
public:
    /// An empty list of view sets; no current view set.
    SfViewMg();

    int isA() const override { return kSfViewMgId; }
    void registerSave() override;
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    int addView(SfView* view);
    int removeView(SfView* view);
    /// The manager's own current view set becomes a copy of `view`.
    void setCurrentView(SfView* view);
    SfView* currentView() const { return current; }
    /// The first view set of the layout name (byte for byte), or null.
    SfView* findView(const char* layoutName);
    PmList* viewList() const { return views; }

protected:
    ~SfViewMg() override;

private:
    SfView* current = nullptr;
    PmList* views = nullptr;
    std::int32_t words[2] = {};
};
