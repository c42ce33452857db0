// A tool change.
#pragma once

#include "predict/Axis6.h"
#include "predict/CMovingHead.h"
#include "predict/CPredictSpindleDriver.h"
#include "predict/CPredictTool.h"
#include "predict/interp/IModelingObj.h"

#include <cstdint>

namespace predict {

class CSelectToolObj final : public IModelingObj {
public:
    int GetKind() const override { return kSelectTool; }
    bool Execute(CModelingQueue&, CMovingHead& head) override
    {
        (void)head;
        return head.SelectTool(number);
    }

    int number = 0;
};

} // namespace predict
