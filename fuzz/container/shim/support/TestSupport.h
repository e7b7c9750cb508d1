// The native runs of the container tests need none of the Windows-side test services.
#pragma once
