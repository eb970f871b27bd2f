#pragma once
// The process's heap kept between large pieces of work.

// A long result (a hundred thousand rows of values) and a PDF's pages take their memory in
// small blocks, and free it when the list or the page is done. With glibc's defaults the freed
// top of the heap goes back to the system, and the next list or page faults the same memory in
// again page by page: in a virtual machine that cost as much as reading the rows or painting the
// pages. From the first call on, the process keeps up to 256 MB of freed heap for the next one,
// and takes blocks below 32 MB from the heap. Elsewhere than on glibc it does nothing.
void keepFreedHeap();
