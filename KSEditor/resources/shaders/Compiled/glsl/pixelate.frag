#version 330 core
// Every cell of granularity x granularity pixels shows the colour at its centre.
in vec2 v_texcoord0;

uniform sampler2D s_tex;
uniform vec4 u_granularity;  // x: cell side in pixels
uniform vec4 u_resolution;   // target size

out vec4 o_color;

void main()
{
    float cell = max(u_granularity.x, 1.0);
    vec2 pixel = v_texcoord0 * u_resolution.xy;
    vec2 centre = (floor(pixel / cell) + 0.5) * cell;
    o_color = vec4(texture(s_tex, min(centre, u_resolution.xy - 0.5) / u_resolution.xy).rgb, 1.0);
}
