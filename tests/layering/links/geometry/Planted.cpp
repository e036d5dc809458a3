// Planted for the link check: the geometry calls down into the numerics, which is allowed.
double PlantedKernelTwice(double x);

double PlantedGeometryArea() { return PlantedKernelTwice(0.5); }
