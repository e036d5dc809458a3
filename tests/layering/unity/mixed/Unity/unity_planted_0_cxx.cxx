/* A batch that joins two folders, for the check to find. */

#include "/planted/geometry/core/Point.cpp"

#include "/planted/geometry/segments/Line.cpp"

