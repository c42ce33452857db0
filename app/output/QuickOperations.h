// The two quick operations on a raw block: facing its top and milling the positioning holes for
// turning it over. Each asks its parameters, builds its own path (the job is never changed),
// shows the start dialog and posts and sends or saves the command file. Both live on the
// caller's stack for one run, with the busy gate closed meanwhile.
#pragma once

#include "app/output/CQuickStartDlg.h"
#include "app/output/CTAVMakeHoleDlg.h"
#include "app/output/QuickOperationPaths.h"

#include "conddb/TAVdbToolInfo.h"
#include "math/TPMCLPath.h"
#include "math/TPMVec3D.h"

#include <memory>
#include <string>

class CCarvonaDoc;
class QWidget;

/// What posting and sending a quick operation's path takes.
struct QuickOutput {
    TPMCLPath* path = nullptr;
    std::string fileName;
    int titleId = 0;
    int jobKind = 0; ///< job-name kind: 3 facing, 4 drilling
    TPMVec3D shift;
    TAVdbToolInfo tool;
    bool outputToFile = false;
    QWidget* folderOwner = nullptr;
    QWidget* progressParent = nullptr;
};

/// The command file of a quick operation: in the job's working folder, else in the per-user data
/// folder. Empty when neither can be had.
[[nodiscard]] std::string QuickCommandFilePath(CCarvonaDoc* document, const std::string& fileName);

/// Posts `output.path` and saves the command file where the user wants it or hands it to the
/// configured machine by its model's route. False when the save dialog is cancelled, posting
/// fails or the route reports a failure; true otherwise (also when the folder browser is
/// cancelled).
bool PostAndSendQuickPath(CCarvonaDoc* document, const QuickOutput& output);

class CCutFaceOperation {
public:
    explicit CCutFaceOperation(CCarvonaDoc* document);
    ~CCutFaceOperation();
    CCutFaceOperation(const CCutFaceOperation&) = delete;
    CCutFaceOperation& operator=(const CCutFaceOperation&) = delete;

    /// Parameters, path, start dialog, output; ends quietly at any Cancel. Always true.
    bool Run();
    bool AskParameters();
    void BuildPath();
    bool AskStart();
    void PostAndSend();

    [[nodiscard]] const TPMCLPath* Path() const { return m_pPath.get(); }

    int m_nSpindle = -1;
    int m_nDirection = -1;
    double m_dFeed = -1.0;
    double m_dStepOver = -1.0;
    double m_dStepDown = -1.0;
    double m_dSizeX = 0.0, m_dSizeY = 0.0, m_dDepth = 0.0;
    TAVdbToolInfo m_tool;
    std::string m_strFileName = "CutFace.prn";
    bool m_bOutputToFile = false;
    int m_nOriginMode = 0; ///< 0 centre of the faced area, 1 its left front corner

private:
    CCarvonaDoc* m_pDocument;
    std::unique_ptr<TPMCLPath> m_pPath;
};

class CMakeHoleOperation {
public:
    CMakeHoleOperation(CCarvonaDoc* document, QWidget* parent);
    ~CMakeHoleOperation();
    CMakeHoleOperation(const CMakeHoleOperation&) = delete;
    CMakeHoleOperation& operator=(const CMakeHoleOperation&) = delete;

    /// `wizardOrigin` is the output wizard's origin choice (0 and 1 are centred). False when the
    /// path came out empty or the output failed; true after a Cancel.
    bool Run(bool fromWizard, int wizardOrigin);
    /// The helix of every hole; false when nothing was built.
    bool BuildHelicalPath();
    /// A drill: the holes as a drilling process calculated by the path program; false when the
    /// calculation gave no path.
    bool BuildFixedCyclePath();
    bool AskStart();
    bool PostAndSend();

    [[nodiscard]] const TPMCLPath* Path() const { return m_pPath.get(); }

    CTAVMakeHoleDlg m_holeDialog;
    CTAVMakeHoleStartDlg m_startDialog;
    std::string m_strFileName = "MakeHole.prn";
    bool m_bOutputToFile = false;
    bool m_bFromWizard = false;
    int m_nStartOrigin = 0;
    int m_nOriginMode = 0;

private:
    /// The holes as the hole dialog left them.
    [[nodiscard]] CMakeHolePath holePath() const;

    CCarvonaDoc* m_pDocument;
    QWidget* m_pParent;
    std::unique_ptr<TPMCLPath> m_pPath;
};
