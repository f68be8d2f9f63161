// Where the wide-band ladders' searches start: Chebyshev filters scaled to the problem's band
// (Matthaei, Young and Jones, Microwave Filters, Impedance-Matching Networks, and Coupling
// Structures, 1964, sections 4.05 and 4.09 for the prototypes; 4.04 for the low-pass, high-pass
// and band-pass transformations), referred to the load's resistance. Where the load is a
// resistance with a capacitance across it or an inductance in series (synth/BodeFano.h), the
// filter's first element takes it in: the prototype is Fano's best for a first value that is the
// load's own, and the first element adds only what the load lacks.
#pragma once

#include <vector>

#include "model/Circuit.h"
#include "synth/Objective.h"

// The filter a ladder's form stands for; None: no filter start.
enum class Response { None, LowPass, HighPass, BandPass };

// The Chebyshev low-pass prototype's g1 .. gn for this ripple (dB), g0 = 1:
//   β = ln coth(ripple / 17.37), γ = sinh(β / 2n), a_k = sin((2k-1)π / 2n), b_k = γ² + sin²(kπ/n),
//   g1 = 2 a1 / γ, g_k = 4 a_(k-1) a_k / (b_(k-1) g_(k-1)).
std::vector<double> chebyshevPrototype(int order, double rippleDb);

// The prototype of the best match, by Fano's Chebyshev response with a floor, whose g1 is `g1`
// (a load's own capacitance or inductance): with sinh a - sinh b = 2 sin(π/2n) / g1, the
// reflection ripples between sinh(nb) / sinh(na) and cosh(nb) / cosh(na) over the band; b is
// the one that makes the greater least. g1 as given, and
//   g_k g_(k+1) = 4 sin((2k-1)π/2n) sin((2k+1)π/2n) / f_k,
//   f_k = sinh²a + sinh²b + sin²(kπ/n) - 2 sinh a sinh b cos(kπ/n).
// With b = 0 it is chebyshevPrototype. `worst` is the greatest reflection |Γ| over the band. (Its
// far end wants a resistance other than the load's; the search finds what the source makes of
// it.)
std::vector<double> fanoPrototype(int order, double g1, double& worst);

// The ladder (elements from the load, as the editor makes them) given the values of Chebyshev
// filters of this response over the problem's lowest to highest frequency, for a few ripples, and
// Fano's prototype that takes the load in, where there is one. In a band-pass ladder a lone
// capacitor or inductor next to the load is the first resonator with the load's own reactance,
// and one past the resonators is left nearly out of the way for the search to use.
std::vector<std::vector<Element>> filterStarts(const MatchProblem& problem, Response response,
                                               const std::vector<Element>& ladder);
