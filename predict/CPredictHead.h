// The predictor's head: a milling head whose hardware hooks answer with fixed results.
#pragma once

#include "predict/CMillingHead.h"

namespace predict {

class CPredictHead final : public CMillingHead {
public:
    using CMillingHead::CMillingHead;
};

} // namespace predict
