// a widget over the records
#include "document/document.h"
