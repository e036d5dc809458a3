// Planted for the link check: the numerics call a geometry function they declare themselves.
double PlantedGeometryArea();

double PlantedKernelTwice(double x) { return 2 * x; }

double PlantedKernelArea() { return PlantedGeometryArea(); }
