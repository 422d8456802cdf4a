#pragma once

#include "dictionaries/sloOperacje.h"

namespace dictionaries {

// The bank operations (swopb): each is an inflow P or an outflow R.
class sloSWOPB : public sloOperacje {
    Q_OBJECT
public:
    explicit sloSWOPB(QWidget *parent = nullptr);
};

} // namespace dictionaries
