#include "Base1.h"

TFormR::TFormR(QWidget* parent) : QMainWindow(parent), FormRd(new TFormRd(this)) { setObjectName("FormR"); }

TFormR::~TFormR() = default;

void TFormR::FormCreate() { FormRd->FormCreate(); }
