/*
 * Declares the one function that allowed.cpp and host_header.cpp call from the layer below.
 */
#pragma once

int Below(int value);
