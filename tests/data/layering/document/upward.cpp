// a record that reaches up into the widgets
#include "ui/ui.h"
