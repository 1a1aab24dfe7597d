import { useEffect, useRef } from 'react';
import { penaltyParams } from './penaltyParams';
import { drawGlitchFrame } from './glitchFrame';
import './GlitchPenalty.css';

export function GlitchPenalty({ p }: { p: number }) {
  const canvasRef = useRef<HTMLCanvasElement>(null);

  // A new loop per p: the old one's frame and resize listener go with it.
  useEffect(() => {
    const canvas = canvasRef.current;
    const ctx = canvas?.getContext('2d');
    if (!canvas || !ctx) return;
    const params = penaltyParams(p);
    const fit = () => {
      canvas.width = canvas.offsetWidth;
      canvas.height = canvas.offsetHeight;
    };
    fit();
    window.addEventListener('resize', fit);
    let frame = 0;
    const step = () => {
      if (!document.hidden) drawGlitchFrame(ctx, canvas.width, canvas.height, params);
      frame = requestAnimationFrame(step);
    };
    step();
    return () => {
      cancelAnimationFrame(frame);
      window.removeEventListener('resize', fit);
    };
  }, [p]);

  return (
    <div className="penalty-glitch">
      <canvas ref={canvasRef} />
    </div>
  );
}
