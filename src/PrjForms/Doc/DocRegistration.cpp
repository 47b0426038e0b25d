#include "Doc/DocRegistration.h"

void RegisterDocPages()
{
}
