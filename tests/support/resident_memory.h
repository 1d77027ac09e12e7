#pragma once
// The resident memory of this process in KiB, as the kernel reports it; -1 when it cannot be read.
long ResidentKiB();
