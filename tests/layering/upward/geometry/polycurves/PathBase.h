// Stands where the planted relative include points.
